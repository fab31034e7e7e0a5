// Reads a window as a screen reader does, through the accessibility interfaces that Qt hands the desktop's
// accessibility bus, and lists what a person who cannot see the screen would miss: a control without a name, a role
// or an action, a state that is not the control's, a secret given out, or rows exposed that are not on screen.
#pragma once

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTextDocumentFragment>

#include <algorithm>
#include <functional>

namespace tavik::test {

class AccessibleTree {
public:
    // The secrets typed into the window; no name, value, text or event may carry one of them.
    explicit AccessibleTree(QStringList secrets = {})
        : m_secrets(std::move(secrets))
    {
    }

    // Every finding of the window's tree as it stands, one line each.
    QStringList findings(QQuickWindow& window) const
    {
        QStringList found;
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
        if (!root)
            return {QStringLiteral("the window has no accessible interface")};
        const QRectF shown(QPointF(0, 0), window.size());
        walk(root, window, shown, found, 0);
        // Every text on screen is read somewhere: as a text of its own, or in the name or description of what holds
        // it.
        QString read;
        visit(root, [&](QAccessibleInterface* node) {
            if (node->state().invisible)
                return;
            for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
                read += node->text(kind) + u'\n';
        });
        read = simplified(read).toCaseFolded();
        // Whatever takes the keyboard is seen by assistive technology too.
        keyboardStops(window.contentItem(), [&](QQuickItem* item) {
            const QObject* attached = attachedOf(item);
            if (!attached || attached->property("ignored").toBool())
                found << QStringLiteral("a %1 takes the keyboard but is not in the tree")
                             .arg(QString::fromLatin1(item->metaObject()->className()));
        });
        texts(window.contentItem(), shown, [&](QQuickItem* item, const QString& text) {
            if (!read.contains(simplified(text).toCaseFolded()))
                found << QStringLiteral("the text \"%1\" (%2) is on screen but not in the tree")
                             .arg(text.left(80), QString::fromLatin1(item->parentItem()->metaObject()->className()));
        });
        return found;
    }

    // The tree as a screen reader walks it, one line a node shown: its role, name, description and states.
    static QString outline(QQuickWindow& window)
    {
        QString lines;
        const std::function<void(QAccessibleInterface*, int)> write = [&](QAccessibleInterface* node, int depth) {
            if (!node || !node->isValid() || node->state().invisible)
                return;
            const QAccessible::State state = node->state();
            QStringList states;
            if (state.focused)
                states << QStringLiteral("focused");
            if (state.checkable)
                states << (state.checked ? QStringLiteral("checked") : QStringLiteral("not checked"));
            if (state.disabled)
                states << QStringLiteral("disabled");
            if (state.passwordEdit)
                states << QStringLiteral("password");
            if (state.selected)
                states << QStringLiteral("selected");
            lines += QString(depth * 2, u' ')
                + QStringLiteral("%1 \"%2\"").arg(roleName(node->role()), node->text(QAccessible::Name));
            if (const QString description = node->text(QAccessible::Description); !description.isEmpty())
                lines += QStringLiteral(" (%1)").arg(description);
            if (!states.isEmpty())
                lines += QStringLiteral(" [%1]").arg(states.join(QStringLiteral(", ")));
            lines += u'\n';
            for (int index = 0; index < node->childCount(); ++index)
                write(node->child(index), depth + 1);
        };
        write(QAccessible::queryAccessibleInterface(&window), 0);
        return lines;
    }

    static QString roleName(QAccessible::Role role)
    {
        switch (role) {
        case QAccessible::Button:
            return QStringLiteral("push button");
        case QAccessible::CheckBox:
            return QStringLiteral("check box");
        case QAccessible::RadioButton:
            return QStringLiteral("radio button");
        case QAccessible::EditableText:
            return QStringLiteral("text");
        case QAccessible::StaticText:
            return QStringLiteral("label");
        case QAccessible::Heading:
            return QStringLiteral("heading");
        case QAccessible::List:
            return QStringLiteral("list");
        case QAccessible::ListItem:
            return QStringLiteral("list item");
        case QAccessible::Dialog:
            return QStringLiteral("dialog");
        case QAccessible::AlertMessage:
            return QStringLiteral("alert");
        case QAccessible::Grouping:
            return QStringLiteral("group");
        case QAccessible::Window:
            return QStringLiteral("frame");
        default:
            return QStringLiteral("role %1").arg(int(role));
        }
    }

    // Where a dialog is shown, the keyboard is inside the last one drawn: one finding if it is not.
    static QStringList dialogFindings(QQuickWindow& window)
    {
        // An alert may stand over a sheet: the keyboard belongs in one of the dialogs shown, never behind them.
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
        QAccessibleInterface* dialog = nullptr;
        QList<QQuickItem*> shownDialogs;
        visit(root, [&](QAccessibleInterface* node) {
            const bool isDialog = node->role() == QAccessible::Dialog || node->role() == QAccessible::AlertMessage;
            if (!isDialog || node->state().invisible)
                return;
            if (auto* item = qobject_cast<QQuickItem*>(node->object())) {
                if (node->role() == QAccessible::Dialog)
                    dialog = node;
                shownDialogs.append(item);
            }
        });
        if (!dialog)
            return {};
        QQuickItem* focused = window.activeFocusItem();
        for (QQuickItem* shown : std::as_const(shownDialogs))
            if (focused && (focused == shown || shown->isAncestorOf(focused)))
                return {};
        return {QStringLiteral("the dialog \"%1\" is shown but the keyboard is on %2")
                .arg(dialog->text(QAccessible::Name),
                    focused ? QString::fromLatin1(focused->metaObject()->className()) : QStringLiteral("nothing"))};
    }

    // An event that the window sent to the accessibility bus; a secret in one is a finding, kept for findings().
    void see(QAccessibleEvent* event)
    {
        QStringList carried;
        if (event->type() == QAccessible::TextInserted)
            carried << static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        else if (event->type() == QAccessible::TextRemoved)
            carried << static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
        else if (event->type() == QAccessible::TextUpdated)
            carried << static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted()
                    << static_cast<QAccessibleTextUpdateEvent*>(event)->textRemoved();
        else if (event->type() == QAccessible::ValueChanged)
            carried << static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
        for (const QString& text : std::as_const(carried))
            if (const QString secret = secretIn(text); !secret.isEmpty())
                m_eventFindings << QStringLiteral("an event of type %1 carries the password \"%2\"")
                                       .arg(int(event->type()))
                                       .arg(secret);
    }
    QStringList eventFindings() const { return m_eventFindings; }

    // The interfaces below the root whose name is this, for a test that looks at one control.
    static QList<QAccessibleInterface*> named(QAccessibleInterface* root, const QString& name)
    {
        QList<QAccessibleInterface*> found;
        visit(root, [&](QAccessibleInterface* node) {
            if (node->text(QAccessible::Name) == name)
                found << node;
        });
        return found;
    }
    static void visit(QAccessibleInterface* node, const std::function<void(QAccessibleInterface*)>& each)
    {
        if (!node || !node->isValid())
            return;
        each(node);
        for (int index = 0; index < node->childCount(); ++index)
            visit(node->child(index), each);
    }

    // The role is one that a person acts on, so it needs a name and an action.
    static bool isControl(QAccessible::Role role)
    {
        switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::ComboBox:
        case QAccessible::Link:
        case QAccessible::MenuItem:
        case QAccessible::PageTab:
        case QAccessible::ListItem:
        case QAccessible::List:
        case QAccessible::Slider:
            return true;
        default:
            return false;
        }
    }

private:
    static QString simplified(const QString& text)
    {
        QString plain = text;
        plain.replace(QChar(0x2028), u' ').replace(QChar(0x00A0), u' ');
        return plain.simplified();
    }

    static const QObject* attachedOf(const QQuickItem* item)
    {
        for (const QObject* child : item->children())
            if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
                return child;
        return nullptr;
    }

    // Each item shown that Tab stops at, other than a scope that hands the keyboard on.
    static void keyboardStops(QQuickItem* item, const std::function<void(QQuickItem*)>& each)
    {
        if (!item || !item->isVisible() || qFuzzyIsNull(item->opacity()) || !item->isEnabled())
            return;
        if (item->activeFocusOnTab() && !(item->flags() & QQuickItem::ItemIsFocusScope))
            each(item);
        for (QQuickItem* child : item->childItems())
            keyboardStops(child, each);
    }

    // Each text that a sighted person can read in the window, with the item that draws it.
    static void texts(QQuickItem* item, const QRectF& shown, const std::function<void(QQuickItem*, QString)>& each)
    {
        if (!item || !item->isVisible() || qFuzzyIsNull(item->opacity()))
            return;
        // A text that says of itself that it is not to be read (a letter standing for a picture) is left out.
        const QObject* attached = attachedOf(item);
        if (item->inherits("QQuickText") && !(attached && attached->property("ignored").toBool())) {
            QString text = item->property("text").toString();
            // Styled and rich texts are read as their words.
            if (item->property("textFormat").toInt() != 0 /* Text.PlainText */)
                text = QTextDocumentFragment::fromHtml(text).toPlainText();
            const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // Marks without a letter or a digit (a row of dots for a password) are not words to read.
            const bool words = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
            if (words && at.intersects(shown) && item->width() > 0 && item->height() > 0)
                each(item, text.trimmed());
        }
        QRectF inside = shown;
        if (item->clip())
            inside = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersected(shown);
        for (QQuickItem* child : item->childItems())
            texts(child, inside, each);
    }

    QString secretIn(const QString& text) const
    {
        for (const QString& secret : m_secrets)
            if (!secret.isEmpty() && text.contains(secret))
                return secret;
        return {};
    }

    static bool activates(QAccessibleInterface* node)
    {
        QAccessibleActionInterface* actions = node->actionInterface();
        if (!actions)
            return false;
        const QStringList names = actions->actionNames();
        return names.contains(QAccessibleActionInterface::pressAction())
            || names.contains(QAccessibleActionInterface::toggleAction());
    }

    static QString describe(QAccessibleInterface* node)
    {
        QString path;
        for (QObject* step = node->object(); step; step = step->parent()) {
            if (!path.isEmpty())
                path.prepend(u'/');
            path.prepend(QString::fromLatin1(step->metaObject()->className()).section(u'_', 0, 0));
            if (path.size() > 140)
                break;
        }
        return QStringLiteral("[%1 \"%2\" %3]").arg(int(node->role())).arg(node->text(QAccessible::Name), path);
    }

    void walk(
        QAccessibleInterface* node, QQuickWindow& window, const QRectF& shown, QStringList& found, int depth) const
    {
        if (!node || !node->isValid() || depth > 200)
            return;
        const QAccessible::State state = node->state();
        if (state.invisible)
            return;
        const QAccessible::Role role = node->role();
        auto* item = qobject_cast<QQuickItem*>(node->object());
        const QString name = node->text(QAccessible::Name);

        for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
            if (const QString secret = secretIn(node->text(kind)); !secret.isEmpty())
                found << describe(node) + QStringLiteral(" gives out the password \"%1\"").arg(secret);
        if (QAccessibleTextInterface* text = node->textInterface())
            if (const QString secret = secretIn(text->text(0, text->characterCount())); !secret.isEmpty())
                found << describe(node) + QStringLiteral(" gives out the password \"%1\" as its text").arg(secret);

        // A focus scope hands the keyboard on to a control inside it.
        if (item && item->activeFocusOnTab() && item->isEnabled() && !isControl(role)
            && !(item->flags() & QQuickItem::ItemIsFocusScope))
            found << describe(node) + QStringLiteral(" takes the keyboard but has no control's role");
        if (isControl(role) && name.trimmed().isEmpty())
            found << describe(node) + QStringLiteral(" has no name");
        if ((role == QAccessible::Button || role == QAccessible::CheckBox || role == QAccessible::RadioButton
                || role == QAccessible::Link || role == QAccessible::MenuItem || role == QAccessible::PageTab
                || (role == QAccessible::ListItem && (state.focusable || state.selectable)))
            && !state.disabled && !activates(node))
            found << describe(node) + QStringLiteral(" has no action that activates it");
        if ((role == QAccessible::CheckBox || role == QAccessible::RadioButton) && !state.checkable)
            found << describe(node) + QStringLiteral(" is not reported as checkable");
        if (item && !item->isEnabled() && isControl(role) && !state.disabled)
            found << describe(node) + QStringLiteral(" is disabled but reported enabled");
        if (item && item->hasActiveFocus() && !state.focused)
            found << describe(node) + QStringLiteral(" has the keyboard but is not reported focused");
        if (role == QAccessible::EditableText && item && item->property("echoMode").toInt() != 0 && !state.passwordEdit)
            found << describe(node) + QStringLiteral(" hides its text but is not reported as a password");
        if (role == QAccessible::Heading && name.trimmed().isEmpty())
            found << describe(node) + QStringLiteral(" is a heading without text");

        // A list exposes only the rows it shows.
        QRectF area = shown;
        if (role == QAccessible::List && item)
            area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersected(shown);
        for (int index = 0; index < node->childCount(); ++index) {
            QAccessibleInterface* child = node->child(index);
            if (!child || !child->isValid())
                continue;
            if (role == QAccessible::List && !child->state().invisible) {
                auto* row = qobject_cast<QQuickItem*>(child->object());
                const QRectF at = row ? row->mapRectToScene(QRectF(0, 0, row->width(), row->height())) : QRectF();
                if (row && !at.intersects(area))
                    found << describe(child) + QStringLiteral(" is exposed but not on screen");
            }
            walk(child, window, area, found, depth + 1);
        }
    }

    QStringList m_secrets;
    QStringList m_eventFindings;
};

} // namespace tavik::test
