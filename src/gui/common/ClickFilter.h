#pragma once
#include <QObject>
#include <functional>

class QWidget;

namespace ordinor {

// Makes a plain widget (a label, a picture) react to a left click, as link labels do.
void On_Click(QWidget* widget, std::function<void()> action);

} // namespace ordinor
