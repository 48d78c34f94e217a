// The workspace file is read at every start, whatever state an earlier run, a crash or another
// program left it in: any bytes must give a whole state or an error, and whatever is read must
// be written and read back unchanged, or the next save would alter the user's workspace.
#include "model/json_support.h"
#include "workspace/persisted_workspace.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace rythmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    PersistedWorkspaceState state;
    try {
        state = decodeWorkspaceDocument(bytes);
    } catch (const json::JsonError &) {
        return 0;
    }
    try {
        const QByteArray written = encodeWorkspaceDocument(toJson(state));
        if (!(decodeWorkspaceDocument(written) == state)) std::abort();
        if (!storableJson(state).problems.isEmpty()) std::abort();
    } catch (const json::JsonError &) {
        std::abort(); // read, but cannot be stored again
    }
    return 0;
}
