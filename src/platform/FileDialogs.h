// The desktop's file dialogs: picking a file to read, and choosing where to save one. Each answers with a local
// path, or none when the user cancels or the desktop has no dialog to show.
#pragma once

#include "base/Task.h"

#include <QString>

#include <optional>

namespace tavik {

class FileDialogs {
public:
    enum class Kind {
        // Pictures and videos.
        photo,
        // Pictures, videos, PDF documents and text.
        document,
    };

    virtual ~FileDialogs() = default;

    virtual Task<std::optional<QString>> openFile(Kind kind) = 0;
    // Where to save a file, suggesting a name.
    virtual Task<std::optional<QString>> saveFile(QString suggestedName) = 0;
};

} // namespace tavik
