// Qt's input events in our terms.
// A key is named by its place, so a Cyrillic letter gives the Latin one that shares its key.
#pragma once

#include <QKeyEvent>

#include "platform/controls/input.h"

namespace velmora {

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {});
TKeyEvent FromQt(const QKeyEvent& event);
// What the key types; 0 for nothing, or for what the code page lacks.
char CharacterOf(const QKeyEvent& event);

// The keys and buttons that are down now.
TShiftState CurrentShiftState();

// The way back, for simulated input.
Qt::KeyboardModifiers ModifiersOf(TShiftState shift);
int QtKeyOf(TKey key);

}  // namespace velmora
