#pragma once

class QWidget;

namespace dorvik::common {

// Widens a field or label that shows money sums so the largest sum, 999 999 999,99, is seen
// whole: a narrower field scrolls the millions out of sight.
void fitLargestSum(QWidget* field);

} // namespace dorvik::common
