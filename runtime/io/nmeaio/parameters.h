// What a point of a sentence or of a satellite reads from a talker's blocks. No I/O.
#pragma once

#include "drivers/field/nmea/nmea.h"
#include "runtime/io/frame/point_link.h"

namespace velmora::nmea {

enum class Sentence { Rmc, Gga, Gsa, Gsv, Gll, Vtg, Zda, Gns };

struct SentenceKind {
    Sentence sentence;
    std::string_view name;
    int parameters;  // the highest number that a row may name
};

// By the second and third letter of a sentence row's S_INDEX.
const SentenceKind* FindSentence(std::string_view formatter);
const SentenceKind& KindOf(Sentence sentence);

Reading ReadParameter(const NmeaTalkerData& talker, Sentence sentence, int parameter);
// A satellite, by its place in the GSA fields or in the GSV list.
Reading ReadSatellite(const NmeaTalkerData& talker, Sentence sentence, int satellite, int parameter);

}  // namespace velmora::nmea
