#include "chart/fastgraph.h"

TFastGraph::TFastGraph(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}
