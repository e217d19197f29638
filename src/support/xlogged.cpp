/*
 * Throws an XLogged, turning a null file or signature into empty text.
 */
#include "vimo/support/xlogged.h"

namespace vimo::support {

void RaiseLogged(HResult code, const char* sourceFile, int line, const char* signature) {
    throw XLogged(code, sourceFile ? sourceFile : "", line, signature ? signature : "");
}

}  // namespace vimo::support
