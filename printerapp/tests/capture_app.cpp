// qz-printer-app with one more device scheme for the tests: qzcapture:///PATH appends what a
// printer is sent to the file PATH, one file per printer, every job after the one before (the
// device stays open across jobs, as a printer's connection does).
#include "app.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct CaptureFile {
    int fd = -1;
};

bool OpenCapture(pappl_device_t *device, const char *uri, const char *) {
    char scheme[32], user[64], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host,
                        sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK ||
        resource[0] != '/')
        return false;
    auto *file = new CaptureFile;
    file->fd = open(resource, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file->fd < 0) {
        delete file;
        return false;
    }
    papplDeviceSetData(device, file);
    return true;
}

void CloseCapture(pappl_device_t *device) {
    auto *file = static_cast<CaptureFile *>(papplDeviceGetData(device));
    if (file == nullptr)
        return;
    close(file->fd);
    delete file;
    papplDeviceSetData(device, nullptr);
}

ssize_t WriteCapture(pappl_device_t *device, const void *buffer, size_t bytes) {
    auto *file = static_cast<CaptureFile *>(papplDeviceGetData(device));
    const char *data = static_cast<const char *>(buffer);
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = write(file->fd, data + done, bytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(bytes);
}

ssize_t ReadCapture(pappl_device_t *, void *, size_t) {
    return 0;
}

pappl_preason_t CaptureStatus(pappl_device_t *) {
    return PAPPL_PREASON_NONE;
}

void AddCaptureScheme() {
    // PAPPL 1.3.1 hides its own schemes when another is added before them: asking for one
    // first makes PAPPL register its own.
    papplDeviceIsSupported("socket://127.0.0.1");
    papplDeviceAddScheme("qzcapture", PAPPL_DEVTYPE_CUSTOM_LOCAL, nullptr, OpenCapture,
                         CloseCapture, ReadCapture, WriteCapture, CaptureStatus, nullptr);
}

} // namespace

int main(int argc, char *argv[]) {
    AddCaptureScheme();
    return qzapp::Run(argc, argv);
}
