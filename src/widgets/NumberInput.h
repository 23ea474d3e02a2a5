#pragma once

class QLineEdit;

namespace qorvel::widgets {

// Lets the box take only a decimal number as it is being typed: an optional
// sign, digits and one point, any part of it possibly still missing (so ""
// "-" and "." pass, and the reader decides what they count as).
void acceptNumbersOnly(QLineEdit *edit);

} // namespace qorvel::widgets
