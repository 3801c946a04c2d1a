#include "app/spelling/SpellCheck.h"

namespace pv {

bool SpellCheckRichEdit(QTextEdit &, QWidget *)
{
    return false;
}

} // namespace pv
