/*
 * Gives assistive technology an interface to Qt Quick items that act as controls. install
 * registers a factory, which builds a ControlAccessible for the items that handles accepts, and an
 * update handler, which masks the text of password fields in outgoing events. The interface caches
 * nothing: state, text, geometry and the tree are read from the live item on each call. Parent and
 * child lookups share one test for an accessible item, so both pass over plain layout items in
 * between.
 */
#include "design/ControlAccessible.h"

#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>

namespace tavik::design {

using namespace Qt::StringLiterals;

namespace {

// What Qt Quick hangs on an item whose QML says anything about its accessibility.
QObject* accessibleAttached(const QObject* item)
{
    // The attached type is private to Qt, so it is recognised by its class name and read through
    // its properties.
    for (QObject* child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    return nullptr;
}

// An item that assistive technology sees: one with accessible properties that it does not ignore.
bool isAccessibleItem(const QQuickItem* item)
{
    const QObject* attached = accessibleAttached(item);
    return attached && !attached->property("ignored").toBool();
}

bool isTextInput(const QObject* object)
{
    // inherits looks along the whole chain of base classes, so a TextField counts as well; a
    // TextEdit does not.
    return object->inherits("QQuickTextInput");
}

bool isButton(const QObject* object)
{
    return object->inherits("QQuickAbstractButton");
}

bool hidesItsText(const QObject* object)
{
    // TextInput.Normal is 0; Password, NoEcho and PasswordEchoOnEdit all hide what is typed.
    return isTextInput(object) && object->property("echoMode").toInt() != 0;
}

QAccessibleInterface* factory(const QString&, QObject* object)
{
    // The class name Qt passes is ignored, since the item itself decides. Null lets Qt ask the
    // next factory.
    return ControlAccessible::handles(object) ? new ControlAccessible(qobject_cast<QQuickItem*>(object)) : nullptr;
}

// The handler found by install, or null if there was none; forward passes events on to it.
QAccessible::UpdateHandler previousHandler = nullptr;

void forward(QAccessibleEvent* event);

// A password field's text event goes out with bullets in place of the text.
void maskPasswords(QAccessibleEvent* event)
{
    QObject* object = event->object();
    if (!object || !hidesItsText(object)) {
        forward(event);
        return;
    }
    // One bullet for each UTF-16 code unit, so that lengths and positions in the event still fit
    // the real text: four code units give four bullets.
    const auto bullets = [](const QString& text) { return QString(text.size(), QChar(0x2022)); };
    QAccessibleInterface* accessible = event->accessibleInterface();
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent masked(accessible, inserted->changePosition(), bullets(inserted->textInserted()));
        // The constructor works out a cursor position of its own, so the one from the incoming
        // event is copied over it.
        masked.setCursorPosition(inserted->cursorPosition());
        forward(&masked);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent masked(accessible, removed->changePosition(), bullets(removed->textRemoved()));
        masked.setCursorPosition(removed->cursorPosition());
        forward(&masked);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent masked(
            accessible, updated->changePosition(), bullets(updated->textRemoved()), bullets(updated->textInserted()));
        masked.setCursorPosition(updated->cursorPosition());
        forward(&masked);
        return;
    }
    case QAccessible::ValueChanged: {
        const auto* changed = static_cast<QAccessibleValueChangeEvent*>(event);
        QAccessibleValueChangeEvent masked(accessible, bullets(changed->value().toString()));
        forward(&masked);
        return;
    }
    default:
        forward(event);
    }
}

void forward(QAccessibleEvent* event)
{
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    // Without a handler of its own Qt gives the event to the desktop's accessibility bridge.
    QAccessible::installUpdateHandler(nullptr);
    // With maskPasswords still installed this call would come straight back to it and recurse
    // without end. It is put back right afterwards so that the next event is masked too.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(maskPasswords);
}

} // namespace

ControlAccessible::ControlAccessible(QQuickItem* item)
    : QAccessibleObject(item)
{
}

void ControlAccessible::install()
{
    // Asked before every factory installed earlier.
    QAccessible::removeFactory(factory);
    // Qt ignores a factory it already holds, so only the removal before it lets a repeated install
    // bring this one to the front again.
    QAccessible::installFactory(factory);
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(maskPasswords);
    // On a repeated install the handler found is maskPasswords itself. Remembering it would make
    // forward and maskPasswords call each other endlessly.
    if (before != maskPasswords)
        previousHandler = before;
}

bool ControlAccessible::handles(QObject* object)
{
    auto* item = qobject_cast<QQuickItem*>(object);
    // Passing this test also proves that the attached object exists, which the role lookup below
    // depends on.
    if (!item || !isAccessibleItem(item))
        return false;
    // Every text input, since its interface may be asked for before its echo mode is set.
    if (isButton(item) || isTextInput(item))
        return true;
    // Any other item that acts as a button, a check box or a radio button, so that it can say it is disabled.
    switch (QAccessible::Role(accessibleAttached(item)->property("role").toInt())) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::PageTab:
        return true;
    // An accessible item with some other role, a static text for example, is left to the factories
    // asked next.
    default:
        return false;
    }
}

// QAccessibleObject holds its object through a guarded pointer, so this becomes null once the item
// is destroyed, even while the interface lives on.
QQuickItem* ControlAccessible::item() const
{
    return qobject_cast<QQuickItem*>(object());
}

QObject* ControlAccessible::attached() const
{
    return item() ? accessibleAttached(item()) : nullptr;
}

bool ControlAccessible::isValid() const
{
    return item() != nullptr;
}

bool ControlAccessible::isPassword() const
{
    return item() && hidesItsText(item());
}

// The value, the text ranges and the character count are all taken from here, so they agree with
// each other and do not reveal a password.
QString ControlAccessible::masked() const
{
    const QString typed = item() ? item()->property("text").toString() : QString();
    return isPassword() ? QString(typed.size(), QChar(0x2022)) : typed;
}

// Climbs to the nearest accessible ancestor: for a button in a plain Row inside an accessible
// panel, that is the panel. The window's content item stands for the window itself, which is also
// the answer when no ancestor is accessible.
QAccessibleInterface* ControlAccessible::parent() const
{
    QQuickItem* const self = item();
    if (!self)
        return nullptr;
    QQuickWindow* const shownIn = self->window();
    QQuickItem* const top = shownIn ? shownIn->contentItem() : nullptr;
    for (QQuickItem* above = self->parentItem(); above; above = above->parentItem()) {
        if (above == top)
            return QAccessible::queryAccessibleInterface(shownIn);
        if (isAccessibleItem(above))
            return QAccessible::queryAccessibleInterface(above);
    }
    return shownIn ? QAccessible::queryAccessibleInterface(shownIn) : nullptr;
}

// The counterpart of parent: the search goes down through plain items and stops at the first
// accessible one on each branch, whose own descendants are reached through it. A text input is a
// leaf, so its inner items stay hidden. Invisible items are listed too; state marks them.
QList<QQuickItem*> ControlAccessible::accessibleChildren() const
{
    QList<QQuickItem*> found;
    if (!item() || isTextInput(item()))
        return found;
    // A std::function, because the lambda has to call itself by name.
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* under) {
        for (QQuickItem* child : under->childItems()) {
            if (isAccessibleItem(child))
                found << child;
            else
                collect(child);
        }
    };
    collect(item());
    return found;
}

QAccessibleInterface* ControlAccessible::child(int index) const
{
    const QList<QQuickItem*> children = accessibleChildren();
    // The list is built anew on each call, so an index holds only as long as the item tree stays
    // unchanged.
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
}

int ControlAccessible::childCount() const
{
    return int(accessibleChildren().size());
}

int ControlAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // An interface whose object is not among the children, or is no Qt Quick item, gives -1.
    return child ? int(accessibleChildren().indexOf(qobject_cast<QQuickItem*>(child->object()))) : -1;
}

// The point is in screen coordinates, the same as rect returns.
QAccessibleInterface* ControlAccessible::childAt(int x, int y) const
{
    for (QQuickItem* child : accessibleChildren())
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(child);
            accessible && accessible->rect().contains(x, y))
            return accessible;
    return nullptr;
}

QAccessibleInterface* ControlAccessible::focusChild() const
{
    QQuickWindow* const shownIn = item() ? item()->window() : nullptr;
    QQuickItem* const focused = shownIn ? shownIn->activeFocusItem() : nullptr;
    if (!focused || focused == item() || !item()->isAncestorOf(focused))
        return nullptr;
    // The focus may sit in a plain item deep inside a child, so the walk goes up from it to the
    // closest accessible item below this one. That can be a deeper descendant than a direct child.
    for (QQuickItem* step = focused; step && step != item(); step = step->parentItem())
        if (isAccessibleItem(step))
            return QAccessible::queryAccessibleInterface(step);
    return nullptr;
}

QString ControlAccessible::text(QAccessible::Text kind) const
{
    QObject* const properties = attached();
    switch (kind) {
    case QAccessible::Name: {
        const QString name = properties ? properties->property("name").toString() : QString();
        // A button whose QML gives no accessible name is announced by its label.
        return name.isEmpty() && isButton(item()) ? item()->property("text").toString() : name;
    }
    case QAccessible::Description:
        return properties ? properties->property("description").toString() : QString();
    case QAccessible::Value:
        return isTextInput(item()) ? masked() : QString();
    default:
        return {};
    }
}

QAccessible::Role ControlAccessible::role() const
{
    const auto given = QAccessible::Role(attached() ? attached()->property("role").toInt() : 0);
    if (given != QAccessible::NoRole)
        return given;
    if (item() && isTextInput(item()))
        return QAccessible::EditableText;
    // handles accepts an item without a role only if it is a text input or a button, so a button
    // is what remains.
    return QAccessible::Button;
}

QAccessible::State ControlAccessible::state() const
{
    QAccessible::State state;
    QQuickItem* const self = item();
    if (!self)
        return state;
    if (QObject* const properties = attached()) {
        state.checkable = properties->property("checkable").toBool();
        state.checked = properties->property("checked").toBool();
        state.pressed = properties->property("pressed").toBool();
        state.selected = properties->property("selected").toBool();
        state.selectable = properties->property("selectable").toBool();
        state.defaultButton = properties->property("defaultButton").toBool();
        state.checkStateMixed = properties->property("checkStateMixed").toBool();
        state.multiLine = properties->property("multiLine").toBool();
        state.readOnly = properties->property("readOnly").toBool();
    }
    if (isButton(self)) {
        // A flag counts when either the accessible properties or the button itself sets it, so a
        // false in one does not hide a true in the other.
        state.checkable = state.checkable || self->property("checkable").toBool();
        state.checked = state.checked || self->property("checked").toBool();
        state.pressed = state.pressed || self->property("pressed").toBool();
    }
    if (isTextInput(self)) {
        state.editable = !self->property("readOnly").toBool();
        state.passwordEdit = isPassword();
        state.focusable = true;
    }
    QQuickWindow* const shownIn = self->window();
    // isVisible and isEnabled already take the item's parents into account; opacity is the item's
    // own value.
    state.invisible = !shownIn || !shownIn->isVisible() || !self->isVisible() || qFuzzyIsNull(self->opacity());
    state.disabled = !self->isEnabled();
    state.focusable = state.focusable || self->activeFocusOnTab();
    state.focused = self->hasActiveFocus();
    return state;
}

QRect ControlAccessible::rect() const
{
    QQuickItem* const self = item();
    if (!self || !self->window())
        return {};
    // Mapping through the scene includes any scaling of the item or its parents. An unscaled 100
    // by 40 item at (10, 20) in a window whose content starts at (300, 200) on the screen gives
    // (310, 220) with size 100 by 40.
    const QRectF inScene = self->mapRectToScene(QRectF(0, 0, self->width(), self->height()));
    return QRect(self->window()->mapToGlobal(inScene.topLeft().toPoint()), inScene.size().toSize());
}

QWindow* ControlAccessible::window() const
{
    return item() ? item()->window() : nullptr;
}

// The result travels as a void pointer, so each cast must first select the right base class, whose
// address may differ from that of this. The text interface is offered for text inputs alone, while
// actions are offered for every control.
void* ControlAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    if (type == QAccessible::TextInterface && item() && isTextInput(item()))
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleObject::interface_cast(type);
}

// An enabled, focusable check box offers toggle, press and focus, in that order. A text input
// offers only focus, and a disabled control offers nothing.
QStringList ControlAccessible::actionNames() const
{
    QStringList names;
    const QAccessible::State now = state();
    if (!isTextInput(item()) && !now.disabled) {
        if (now.checkable)
            names << toggleAction();
        names << pressAction();
    }
    if (now.focusable && !now.disabled)
        names << setFocusAction();
    return names;
}

void ControlAccessible::doAction(const QString& action)
{
    QQuickItem* const self = item();
    // A request may arrive after the control was disabled, so the list from actionNames is not
    // relied on.
    if (!self || !self->isEnabled())
        return;
    if (action == setFocusAction()) {
        self->forceActiveFocus(Qt::OtherFocusReason);
        return;
    }
    if (action != pressAction() && action != toggleAction())
        return;
    // A design button acts as its keys make it act; any other button clicks; any other control runs what its QML
    // does for the action.
    if (self->metaObject()->indexOfMethod("activate()") != -1) {
        // Press and toggle both end up here, as activate takes no argument to tell them apart.
        QMetaObject::invokeMethod(self, "activate");
    } else if (isButton(self)) {
        // As a press of Space does: a checkable button toggles and says so, then every button clicks.
        if (self->property("checkable").toBool()) {
            QMetaObject::invokeMethod(self, "toggle");
            // toggle changes the checked state without emitting toggled, which Qt Quick keeps for
            // user interaction. Without this line, QML that listens for toggled would miss the
            // change.
            QMetaObject::invokeMethod(self, "toggled");
        }
        QMetaObject::invokeMethod(self, "clicked");
    } else if (QObject* const properties = attached()) {
        const bool toggles = action == toggleAction() && properties->metaObject()->indexOfSignal("toggleAction()") != -1
            && state().checkable;
        // A toggle request falls back to a press when the control is not checkable.
        QMetaObject::invokeMethod(properties, toggles ? "toggleAction" : "pressAction");
    }
}

QStringList ControlAccessible::keyBindingsForAction(const QString&) const
{
    return {};
}

void ControlAccessible::selection(int index, int* start, int* end) const
{
    *start = 0;
    *end = 0;
    // There is at most one selection, with index 0; for any other index the caller gets the empty
    // range 0 to 0.
    if (index != 0 || !item())
        return;
    *start = item()->property("selectionStart").toInt();
    *end = item()->property("selectionEnd").toInt();
}

int ControlAccessible::selectionCount() const
{
    // Equal ends mean that nothing is selected.
    return item() && item()->property("selectionStart") != item()->property("selectionEnd") ? 1 : 0;
}

int ControlAccessible::cursorPosition() const
{
    return item() ? item()->property("cursorPosition").toInt() : 0;
}

QString ControlAccessible::text(int start, int end) const
{
    const QString shown = masked();
    // end is exclusive: 2 to 5 gives three code units, and an end before start gives an empty
    // string.
    return shown.mid(start, std::max(0, end - start));
}

int ControlAccessible::characterCount() const
{
    // Counted in UTF-16 code units, the unit in which TextInput gives its cursor and selection
    // positions, and not in user-perceived characters.
    return int(masked().size());
}

// No formatting is reported: the attributes are empty and the run has zero length at offset.
QString ControlAccessible::attributes(int offset, int* start, int* end) const
{
    *start = offset;
    *end = offset;
    return {};
}

} // namespace tavik::design
