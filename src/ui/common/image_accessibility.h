// Lets assistive technology read a painted widget, such as an avatar, as an image with its accessible name.
#pragma once

class QWidget;

namespace dravik {

void describeAsImage(QWidget &widget);

} // namespace dravik
