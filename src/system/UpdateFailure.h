// Why an update was not installed. Each leaves the installed version as it was; the prompt shows the text of the
// kind, and the console line adds the detail.
#pragma once

#include "base/Enumeration.h"

#include <QString>

namespace tavik {

enum class UpdateFailure {
    // Refused before anything is fetched.
    notHttps,
    noDigest,
    noKey,
    // The download itself.
    downloadFailed,
    // Refused after the download, before anything is unpacked.
    digestMismatch,
    malformedPackage,
    badSignature,
    notNewer,
    // Refused while unpacking into the staging folder.
    unsafeEntry,
    replacesTunnelService,
    noProgram,
    // The machine would not let it be written or swapped in.
    writeFailed,
    swapFailed,
};

template <> struct EnumerationCases<UpdateFailure> {
    static constexpr std::array<std::pair<UpdateFailure, std::string_view>, 13> cases {{
        {UpdateFailure::notHttps, "not_https"},
        {UpdateFailure::noDigest, "no_digest"},
        {UpdateFailure::noKey, "no_key"},
        {UpdateFailure::downloadFailed, "download_failed"},
        {UpdateFailure::digestMismatch, "digest_mismatch"},
        {UpdateFailure::malformedPackage, "malformed_package"},
        {UpdateFailure::badSignature, "bad_signature"},
        {UpdateFailure::notNewer, "not_newer"},
        {UpdateFailure::unsafeEntry, "unsafe_entry"},
        {UpdateFailure::replacesTunnelService, "replaces_tunnel_service"},
        {UpdateFailure::noProgram, "no_program"},
        {UpdateFailure::writeFailed, "write_failed"},
        {UpdateFailure::swapFailed, "swap_failed"},
    }};
};

struct UpdateError {
    UpdateFailure kind;
    // For the console: which entry, which file, what the system said. Never shown in the prompt.
    QString detail;
};

// "update.failure." and the kind's raw text.
QString failureKey(UpdateFailure kind);

} // namespace tavik
