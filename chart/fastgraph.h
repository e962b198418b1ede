#pragma once
// The chart control. For now an empty panel; the chart itself follows.

#include <QWidget>

class TFastGraph : public QWidget {
    Q_OBJECT
public:
    explicit TFastGraph(QWidget* parent = nullptr);
};
