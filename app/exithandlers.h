#pragma once
// Exit handlers of edit fields. A field's handler runs when the focus moves
// from it to another control of its window (not when a dialog, a menu or
// another window takes the focus) and, in fields marked for it, at once when
// Enter is pressed in it; the field then keeps the focus. Each handler runs
// inside the handler guard, so an error is shown and ends only that handler.

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>

class Dialogs;
class QWidget;

class ExitHandlers : public QObject {
  public:
    explicit ExitHandlers(Dialogs& dialogs, QObject* parent = nullptr);

    void Set(QWidget* field, std::function<void()> handler);
    void EnableEnterKey(QWidget* field);
    // Runs the field's handler now, if it has one.
    void Run(QWidget* field);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Watch(QWidget* field);

    Dialogs& dialogs_;
    QHash<const QObject*, std::function<void()>> handlers_;
    QSet<const QObject*> enterKey_;
    const QObject* running_ = nullptr;
};
