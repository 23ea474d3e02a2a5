#include "widgets/NumberInput.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace qorvel::widgets {

void acceptNumbersOnly(QLineEdit *edit)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]*\\.?[0-9]*$"));
    edit->setValidator(new QRegularExpressionValidator(number, edit));
}

} // namespace qorvel::widgets
