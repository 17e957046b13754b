/*
 * Loads the database client library once, on first use, and exposes the three entry points the
 * data layer calls through it. A name may be chosen before the load. clientCalls reads an atomic
 * pointer first and takes the mutex only while that pointer is still null. A library that cannot
 * be opened, or that lacks a symbol, raises DatabaseError, and the next call tries the load again.
 * A loaded library is never closed.
 */
#include "data/ClientLibrary.h"

#include "data/ClientLibraryCalls.h"
#include "data/DatabaseError.h"

#include <firebird/Interface.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vorlu::data {

namespace {

#ifdef _WIN32
constexpr std::string_view kDefaultName = "fbclient.dll";
#else
constexpr std::string_view kDefaultName = "libfbclient.so.2";
#endif

// One mutex guards both the chosen name and the load itself, so reading or changing the name waits
// for a load in progress.
std::mutex& loadMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& chosenName()
{
    static std::string name(kDefaultName);
    return name;
}

// Null until a load succeeds; stored once under the mutex with release ordering and read without
// it with acquire ordering.
std::atomic<const fb::ClientCalls*>& loadedCalls()
{
    static std::atomic<const fb::ClientCalls*> calls{nullptr};
    return calls;
}

[[noreturn]] void fail(const std::string& text)
{
    throw DatabaseError(text, {}, 0);
}

#ifdef _WIN32
using Handle = HMODULE;

// Two passes: the first asks for the UTF-16 length, the second fills a string of exactly that
// length.
std::wstring wide(const std::string& utf8)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), length);
    return result;
}

Handle openLibrary(const std::string& name, std::string& reason)
{
    const Handle handle = ::LoadLibraryW(wide(name).c_str());
    if (!handle)
        reason = "código " + std::to_string(::GetLastError());
    return handle;
}

void* symbol(Handle handle, const char* name)
{
    return reinterpret_cast<void*>(::GetProcAddress(handle, name));
}

void closeLibrary(Handle handle) { ::FreeLibrary(handle); }
#else
using Handle = void*;

// On failure, reason gets dlerror's text, or stays empty when there is none.
Handle openLibrary(const std::string& name, std::string& reason)
{
    // RTLD_NOW resolves every symbol at open, so a library with unresolved dependencies fails here
    // instead of on a later call.
    Handle handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = ::dlerror();
        reason = text ? text : "";
    }
    return handle;
}

void* symbol(Handle handle, const char* name) { return ::dlsym(handle, name); }

void closeLibrary(Handle handle) { ::dlclose(handle); }
#endif

template <typename Function>
bool resolve(Handle handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(symbol(handle, name));
    return function != nullptr;
}

const fb::ClientCalls* load()
{
    const std::string& name = chosenName();
    std::string reason;
    const Handle handle = openLibrary(name, reason);
    if (!handle) {
        std::string text = "Impossível carregar a biblioteca cliente do Banco de Dados " + name;
        if (!reason.empty())
            text += "\n" + reason;
        fail(text);
    }
    auto calls = std::make_unique<fb::ClientCalls>();
    decltype(&Firebird::fb_get_master_interface) getMaster = nullptr;
    // The first symbol not found stops the lookups; the handle is then closed before the error is
    // thrown.
    const bool complete = resolve(handle, "fb_get_master_interface", getMaster) &&
                          resolve(handle, "fb_interpret", calls->interpret) &&
                          resolve(handle, "isc_sqlcode", calls->sqlcode);
    if (!complete) {
        closeLibrary(handle);
        fail("A biblioteca " + name + " não é uma biblioteca cliente do Banco de Dados utilizável");
    }
    calls->master = getMaster();
    // Kept for the life of the process: the engine's threads run inside it until exit.
    return calls.release();
}

} // namespace

std::string clientLibraryName()
{
    std::lock_guard lock(loadMutex());
    return chosenName();
}

// Only affects a load that has not happened yet: after a successful load the name is not read
// again.
void setClientLibraryName(std::string name)
{
    std::lock_guard lock(loadMutex());
    chosenName() = std::move(name);
}

bool clientLibraryLoaded()
{
    return loadedCalls().load(std::memory_order_acquire) != nullptr;
}

namespace fb {

const ClientCalls& clientCalls()
{
    if (const ClientCalls* calls = loadedCalls().load(std::memory_order_acquire))
        return *calls;
    std::lock_guard lock(loadMutex());
    // Checked again under the lock, since another thread may have finished the load while this one
    // waited.
    const ClientCalls* calls = loadedCalls().load(std::memory_order_relaxed);
    if (!calls) {
        calls = load();
        loadedCalls().store(calls, std::memory_order_release);
    }
    return *calls;
}

} // namespace fb

Firebird::IMaster* clientMaster()
{
    return fb::clientCalls().master;
}

} // namespace vorlu::data
