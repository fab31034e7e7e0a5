// File dialogs that answer at once with the path a test chose, and remember what they were asked.
#pragma once

#include "platform/FileDialogs.h"

#include <QList>

namespace tavik::test {

class FakeFileDialogs : public FileDialogs {
public:
    Task<std::optional<QString>> openFile(Kind kind) override
    {
        opened.append(kind);
        // A copy: QCoro moves from an lvalue that is returned.
        co_return std::optional<QString>(chosenFile);
    }
    Task<std::optional<QString>> saveFile(QString suggestedName) override
    {
        suggestedNames.append(suggestedName);
        co_return std::optional<QString>(savePath);
    }

    // None stands for a cancelled dialog.
    std::optional<QString> chosenFile;
    std::optional<QString> savePath;
    QList<Kind> opened;
    QStringList suggestedNames;
};

} // namespace tavik::test
