/*
 * Reads and sets the selection of radio groups and combo boxes and the fill colour of frames. The
 * widgets themselves hold all the state, so each call looks it up afresh.
 */
#include "app/controls.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QRadioButton>

namespace {

// Direct children only, so buttons in a nested group box do not shift the indexes.
QList<QRadioButton*> Items(const QGroupBox* group) {
    return group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

} // namespace

int ItemIndex(const QGroupBox* radioGroup) {
    const QList<QRadioButton*> items = Items(radioGroup);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void SetItemIndex(QGroupBox* radioGroup, int index) {
    const QList<QRadioButton*> items = Items(radioGroup);
    if (index >= 0 && index < items.size()) {
        items[index]->setChecked(true);
        return;
    }
    for (QRadioButton* item : items) {
        // auto-exclusive buttons refuse to uncheck the last checked one
        item->setAutoExclusive(false);
        item->setChecked(false);
        // Switched back on so that checking one button unchecks the others again.
        item->setAutoExclusive(true);
    }
}

int ItemIndex(const QComboBox* comboBox) {
    const int current = comboBox->currentIndex();
    if (!comboBox->isEditable()) return current;
    const QString text = comboBox->currentText();
    // Tested before the search because texts may repeat: with the second of two equal entries
    // current, findText would return the first.
    if (current >= 0 && comboBox->itemText(current) == text) return current;
    return comboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Red goes into the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
std::uint32_t ShapeBrushColor(const QFrame* shape) {
    const QColor c = shape->palette().color(QPalette::Window);
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

void SetShapeBrushColor(QFrame* shape, std::uint32_t color) {
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    shape->setPalette(p);
    // A plain child widget does not paint its Window colour unless this is set.
    shape->setAutoFillBackground(true);
}
