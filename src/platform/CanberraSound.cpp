// Sound through libcanberra: the WAVE file if it plays, else the sound theme's bell.
#include "platform/SoundService.h"

#include "platform/Cp932.h"

#include <QFile>
#include <QString>

#include <canberra.h>

namespace {
// Every sound uses the same id, so cancelling it stops whatever is still playing.
constexpr uint32_t SoundId = 1;
} // namespace

struct CanberraSound::Impl {
    ca_context* context = nullptr;
};

CanberraSound::CanberraSound() : m_impl(new Impl) {
    if (ca_context_create(&m_impl->context) != CA_SUCCESS) {
        m_impl->context = nullptr;
        return;
    }
    ca_context_change_props(m_impl->context, CA_PROP_APPLICATION_NAME, "Tivoket", CA_PROP_APPLICATION_ID,
                            "tivoket", static_cast<const char*>(nullptr));
}

CanberraSound::~CanberraSound() {
    if (m_impl->context)
        ca_context_destroy(m_impl->context);
    delete m_impl;
}

void CanberraSound::play(const QByteArray& path) {
    ca_context* c = m_impl->context;
    if (!c)
        return;
    ca_context_cancel(c, SoundId);

    // The setting holds CP932; the file system wants the local 8-bit form. The whole path
    // is used, however long.
    const QByteArray file = QFile::encodeName(Cp932::decodeLossy(path));
    int rc = CA_ERROR_NOTFOUND;
    if (!file.isEmpty())
        rc = ca_context_play(c, SoundId, CA_PROP_MEDIA_FILENAME, file.constData(),
                             static_cast<const char*>(nullptr));
    // A missing or unplayable file is found out at once, before playing starts. The two
    // properties are never given together: the event would win over the file.
    if (rc != CA_SUCCESS)
        ca_context_play(c, SoundId, CA_PROP_EVENT_ID, "bell", static_cast<const char*>(nullptr));
}
