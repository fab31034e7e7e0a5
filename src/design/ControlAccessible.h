// What assistive technology is told of the window's buttons and text inputs, where Qt Quick of this version
// tells too little or too much: a button that is disabled is reported disabled and its Press acts as a click (a
// checkable one toggles); a password field gives its name and a masked text, and no event of it carries the
// password. Everything else about the control (its role, name, description, checked and pressed states) comes from
// its Accessible properties in QML, as Qt Quick reads them.
#pragma once

#include <QAccessible>
#include <QAccessibleObject>

class QQuickItem;

namespace tavik::design {

class ControlAccessible : public QAccessibleObject, public QAccessibleActionInterface, public QAccessibleTextInterface {
public:
    explicit ControlAccessible(QQuickItem* item);

    bool isValid() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QRect rect() const override;
    QWindow* window() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

    // The text interface, for the password fields only: the text as its bullets.
    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override;
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override;
    void setCursorPosition(int) override { }
    QString text(int start, int end) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* start, int* end) const override;

    // Whether Qt Quick's own interface would do for this object.
    static bool handles(QObject* object);
    // Installs the factory of these interfaces and the filter that masks the password fields' events; the filter
    // hands every event on to the handler installed before it, or to the desktop.
    static void install();

private:
    QQuickItem* item() const;
    QObject* attached() const;
    bool isPassword() const;
    QString masked() const;
    QList<QQuickItem*> accessibleChildren() const;
};

} // namespace tavik::design
