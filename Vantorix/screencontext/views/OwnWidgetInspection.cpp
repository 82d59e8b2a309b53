#include "screencontext/views/OwnWidgetInspection.h"

#include "screencontext/views/HoverInspectorInfoView.h"

#include <QApplication>
#include <QMetaEnum>
#include <QWidget>

namespace ownwidget {

namespace {

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QWidget *topLevelOf(quintptr window)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !window)
        return nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->internalWinId() == WId(window))
            return w;
    return nullptr;
}

} // namespace

QString roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Window:
    case QAccessible::Dialog:
        return QStringLiteral("AXWindow");
    case QAccessible::StaticText:
        return QStringLiteral("AXStaticText");
    case QAccessible::EditableText:
        return QStringLiteral("AXTextField");
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
        return QStringLiteral("AXButton");
    case QAccessible::CheckBox:
        return QStringLiteral("AXCheckBox");
    case QAccessible::RadioButton:
        return QStringLiteral("AXRadioButton");
    case QAccessible::Link:
        return QStringLiteral("AXLink");
    case QAccessible::Heading:
        return QStringLiteral("AXHeading");
    case QAccessible::Paragraph:
        return QStringLiteral("AXParagraph");
    case QAccessible::Document:
        return QStringLiteral("AXDocument");
    case QAccessible::List:
        return QStringLiteral("AXList");
    case QAccessible::Graphic:
        return QStringLiteral("AXImage");
    case QAccessible::MenuBar:
        return QStringLiteral("AXMenuBar");
    case QAccessible::PopupMenu:
        return QStringLiteral("AXMenu");
    case QAccessible::MenuItem:
        return QStringLiteral("AXMenuItem");
    case QAccessible::ScrollBar:
        return QStringLiteral("AXScrollBar");
    case QAccessible::Slider:
        return QStringLiteral("AXSlider");
    case QAccessible::Table:
        return QStringLiteral("AXTable");
    case QAccessible::ComboBox:
        return QStringLiteral("AXComboBox");
    case QAccessible::ToolBar:
        return QStringLiteral("AXToolbar");
    case QAccessible::PageTabList:
        return QStringLiteral("AXTabGroup");
    case QAccessible::Pane:
    case QAccessible::Client:
    case QAccessible::Grouping:
    case QAccessible::Section:
    case QAccessible::Form:
        return QStringLiteral("AXGroup");
    default:
        return QStringLiteral("AXUnknown");
    }
}

std::optional<HoveredElementInfo> inspect(quintptr window, QPointF point)
{
    QWidget *top = topLevelOf(window);
    // The inspector's own panel keeps the element it shows while it is read.
    if (!top || qobject_cast<HoverInspectorInfoView *>(top))
        return std::nullopt;
    const qreal ratio = top->devicePixelRatioF();
    const QPoint local = top->mapFromGlobal((point / ratio).toPoint());
    QWidget *widget = top->childAt(local);
    if (!widget)
        widget = top;
    HoveredElementInfo info;
    info.mouseLocation = point;
    const QString className = QString::fromLatin1(widget->metaObject()->className());
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
    if (a && a->isValid()) {
        const QAccessible::State state = a->state();
        info.role = roleName(a->role());
        if (a->role() == QAccessible::EditableText && state.passwordEdit)
            info.role = QStringLiteral("AXSecureTextField");
        info.roleDescription = nonEmpty(
            QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(a->role())));
        info.title = nonEmpty(a->text(QAccessible::Name));
        if (!state.passwordEdit)
            info.value = nonEmpty(a->text(QAccessible::Value));
        info.description = nonEmpty(a->text(QAccessible::Description));
        info.help = nonEmpty(a->text(QAccessible::Help));
        info.enabled = !state.disabled;
        info.focused = bool(state.focused);
        if (state.selectable)
            info.selected = bool(state.selected);
        const QRect frame = a->rect();
        info.axFrame = QRectF(QPointF(frame.topLeft()) * ratio, QSizeF(frame.size()) * ratio);
        info.childrenCount = a->childCount();
        if (QAccessibleInterface *parent = a->parent(); parent && parent->isValid())
            info.parentRole = roleName(parent->role());
        if (QAccessibleActionInterface *actions = a->actionInterface())
            info.actions = actions->actionNames();
    } else {
        info.axFrame = QRectF(QPointF(widget->mapToGlobal(QPoint(0, 0))) * ratio, QSizeF(widget->size()) * ratio);
    }
    info.identifier = nonEmpty(widget->objectName());
    info.windowTitle = nonEmpty(top->windowTitle());
    info.allAttributes.append({QStringLiteral("Class"), className});
    if (!widget->objectName().isEmpty())
        info.allAttributes.append({QStringLiteral("Object name"), widget->objectName()});
    if (widget != top)
        info.allAttributes.append(
            {QStringLiteral("Window class"), QString::fromLatin1(top->metaObject()->className())});
    return info;
}

} // namespace ownwidget
