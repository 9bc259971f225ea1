/*
 * Keeps job passwords in memory, first per thread for the current request, then per job in a store
 * under one mutex. AttachRequestPassword moves a password from one to the other, and
 * TakeJobPassword or ForgetJob ends its stay.
 */
#include "job_secrets.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace qzapp {

namespace {

// Wiping in the destructor covers every way an entry goes: erased, or replaced by another.
struct Secret {
    std::string password;
    ~Secret() { Wipe(password); }
};

std::mutex gMutex;
// Owns the secrets; the job's data pointer names its entry.
std::map<pappl_job_t *, std::unique_ptr<Secret>> &Store() {
    // Never deleted, so threads still running at exit can use it.
    static auto *store = new std::map<pappl_job_t *, std::unique_ptr<Secret>>;
    return *store;
}

} // namespace

void Wipe(std::string &secret) {
    // Clearing alone would leave the bytes in memory; explicit_bzero is not optimized away.
    if (!secret.empty())
        explicit_bzero(secret.data(), secret.size());
    secret.clear();
    secret.shrink_to_fit();
}

// `operation` keeps its old value; IntakeAuthCallback sets it right after clearing.
void RequestState::clear() {
    Wipe(password);
    refused = false;
}

RequestState &CurrentRequest() {
    thread_local RequestState state;
    return state;
}

void AttachRequestPassword(pappl_job_t *job) {
    RequestState &request = CurrentRequest();
    if (request.password.empty())
        return;
    auto secret = std::make_unique<Secret>();
    secret->password.swap(request.password);
    Wipe(request.password);
    std::lock_guard lock(gMutex);
    papplJobSetData(job, secret.get());
    Store()[job] = std::move(secret);
}

std::string TakeJobPassword(pappl_job_t *job) {
    std::lock_guard lock(gMutex);
    auto found = Store().find(job);
    // An entry counts only while the job's data pointer still names it.
    if (found == Store().end() || papplJobGetData(job) != found->second.get())
        return {};
    std::string password;
    password.swap(found->second->password);
    papplJobSetData(job, nullptr);
    Store().erase(found);
    return password;
}

void ForgetJob(pappl_job_t *job) {
    std::lock_guard lock(gMutex);
    auto found = Store().find(job);
    if (found == Store().end())
        return;
    if (papplJobGetData(job) == found->second.get())
        papplJobSetData(job, nullptr);
    Store().erase(found);
}

} // namespace qzapp
