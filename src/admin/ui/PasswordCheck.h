#pragma once

class QLineEdit;

namespace qorvel {

// Checks a new password and its confirmation as typed. On a problem it tells
// the user, clears both boxes unless the password was merely empty, puts the
// focus back on the password and returns false.
bool acceptNewPassword(QLineEdit *password, QLineEdit *confirmation);

} // namespace qorvel
