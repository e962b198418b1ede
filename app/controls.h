#pragma once
// Small helpers for the window's design controls that Qt has no class for.

#include <cstdint>

class QComboBox;
class QFrame;
class QGroupBox;

// A radio group is a group box whose radio buttons are its items, in their
// order in the group. ItemIndex is the checked item, -1 for none; setting -1
// or an index out of range unchecks all.
int ItemIndex(const QGroupBox* radioGroup);
void SetItemIndex(QGroupBox* radioGroup, int index);

// The item an editable list has selected: the current item while the text is
// its text, else the first item whose text equals the typed text exactly, -1
// when none does. For a list that cannot be edited, the current item.
int ItemIndex(const QComboBox* comboBox);

// A shape is a small framed colour swatch; its brush colour is 0x00BBGGRR.
std::uint32_t ShapeBrushColor(const QFrame* shape);
void SetShapeBrushColor(QFrame* shape, std::uint32_t color);
