#pragma once
// The real window on the "Sample" page (see QualityForm) with helpers for the
// sample's shape and for the Enter key.
#include "tests/quality/qualityform.h"

class SampleForm : public QualityForm {
  protected:
    // A shape picked with the arrow keys, as a user does.
    void ChooseShape(int index) {
        QComboBox* list = ui->ComboBox3;
        list->setFocus(Qt::MouseFocusReason);
        while (list->currentIndex() != index) {
            const int before = list->currentIndex();
            QTest::keyClick(list, before < index ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(list->currentIndex(), before);
        }
    }
    // Typed, then Enter: the exit handler runs and the field keeps the focus.
    void TypeAndReturn(QLineEdit* field, const QString& text) {
        TypeInto(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(field->hasFocus()) << field->objectName().toStdString();
    }
    QStringList Log() const { return ui->Memo2->toPlainText().split(u'\n', Qt::SkipEmptyParts); }
};
