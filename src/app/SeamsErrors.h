#pragma once

#include <QString>

namespace qorvel {

// Hands a failure's message to a caller that asked for one (error may be
// null): the out-parameter of every "false with a message" function.
inline void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace qorvel
