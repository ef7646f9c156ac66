// What screen readers learn of the field view: its name, and the selected field's name, value
// and findings as its description and value.
#pragma once

#include <QAccessibleWidget>

namespace GraphicsEngine {

class CCDBPaintManagerEx;

class CCDBViewAccessible : public QAccessibleWidget {
public:
    explicit CCDBViewAccessible(CCDBPaintManagerEx* view);
    QString text(QAccessible::Text t) const override;
};

// Makes the view's interface for screen readers; installed once by the first view.
QAccessibleInterface* ViewAccessibleFactory(const QString& key, QObject* object);

} // namespace GraphicsEngine
