#include "common/sumfield.h"

#include "text/displayformat.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace dorvik::common {

void fitLargestSum(QWidget* field) {
    const int sum = field->fontMetrics().horizontalAdvance(text::formatNumber(999999999.99, text::MoneyFormat));
    int chrome = 0;
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        // A line edit's size hint is room for 17 "x" and its frame and margins: the same frame
        // and margins around the sum, and a pixel for the cursor.
        chrome = edit->sizeHint().width() - edit->fontMetrics().horizontalAdvance(u'x') * 17 + 1;
    } else if (auto* label = qobject_cast<QLabel*>(field)) {
        const QMargins m = label->contentsMargins();
        chrome = m.left() + m.right() + 2 * label->margin();
    }
    field->setMinimumWidth(sum + chrome);
}

} // namespace dorvik::common
