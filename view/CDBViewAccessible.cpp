#include "CDBViewAccessible.h"

#include "CDBPaintManagerEx.h"

#include <QCoreApplication>

namespace GraphicsEngine {

CCDBViewAccessible::CCDBViewAccessible(CCDBPaintManagerEx* view)
    : QAccessibleWidget(view, QAccessible::Client) {}

QString CCDBViewAccessible::text(QAccessible::Text t) const {
    const auto* view = static_cast<const CCDBPaintManagerEx*>(widget());
    switch (t) {
    case QAccessible::Name:
        return QCoreApplication::translate("CCDBViewAccessible", "Decoded command");
    case QAccessible::Description:
    case QAccessible::Value: {
        const QString field = view->FormText(CCDBPaintManagerEx::Form::Field).trimmed();
        return field.isEmpty() ? QCoreApplication::translate("CCDBViewAccessible", "No field selected")
                               : field;
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessibleInterface* ViewAccessibleFactory(const QString& /*key*/, QObject* object) {
    if (auto* view = qobject_cast<CCDBPaintManagerEx*>(object))
        return new CCDBViewAccessible(view);
    return nullptr;
}

} // namespace GraphicsEngine
