// Qt ends a program whose display does not answer, so the station asks first.
#pragma once

namespace velmora {

bool DisplayAnswers();

}  // namespace velmora
