#pragma once
// The measurement the window shows: replaced by a new spectrum, more points,
// an opened file or a stored record, and read by what works on it (the
// evaluation, the fit window, "Add Measured Data", the protocol). Each
// replacement gets a new revision and is announced, so that a result made
// from an earlier one is known to be stale and a view can drop it.

#include "measurement/measurement.h"

#include <QObject>

class ShownMeasurement : public QObject {
    Q_OBJECT
  public:
    const Measurement& Get() const { return m_; }
    // 0 before the first measurement; one more with each Set.
    quint64 Revision() const { return revision_; }
    void Set(Measurement m);

  signals:
    void Changed();

  private:
    Measurement m_;
    quint64 revision_ = 0;
};
