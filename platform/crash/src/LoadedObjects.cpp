#include "LoadedObjects.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace crashKit {

namespace {

// Two tables: the one published and the one being filled, so that a fault during a collection
// still reads a whole table.
SLoadedObjects g_tables[2];
std::atomic<int> g_published{0};
std::mutex g_collect_mutex;  // guards the unpublished table and g_program
char g_program[256];         // the program's path, which the loader leaves unnamed

void ReadBuildId(const dl_phdr_info& info, SLoadedObject& object) {
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info.dlpi_phdr[i];
        if (header.p_type != PT_NOTE) {
            continue;
        }
        const auto* at = reinterpret_cast<const uint8_t*>(info.dlpi_addr + header.p_vaddr);
        const uint8_t* end = at + header.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof(note));
            const uint8_t* name = at + sizeof(note);
            const uint8_t* desc = name + ((note.n_namesz + 3) & ~3u);
            const uint8_t* next = desc + ((note.n_descsz + 3) & ~3u);
            if (next > end) {
                break;
            }
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0) {
                const size_t size =
                    note.n_descsz < sizeof(object.BuildId) ? note.n_descsz : sizeof(object.BuildId);
                std::memcpy(object.BuildId, desc, size);
                object.BuildIdSize = static_cast<uint8_t>(size);
                return;
            }
            at = next;
        }
    }
}

int AddObject(dl_phdr_info* info, size_t, void* data) {
    auto* table = static_cast<SLoadedObjects*>(data);
    if (table->Count == kMaxLoadedObjects) {
        return 1;
    }
    SLoadedObject& object = table->Objects[table->Count];
    object = SLoadedObject{};
    object.Base = info->dlpi_addr;
    object.Low = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD) {
            const uintptr_t low = info->dlpi_addr + header.p_vaddr;
            object.Low = low < object.Low ? low : object.Low;
            object.High = low + header.p_memsz > object.High ? low + header.p_memsz : object.High;
        }
    }
    if (object.Low == UINTPTR_MAX) {
        return 0;
    }
    const char* path = info->dlpi_name;
    if (path == nullptr || path[0] == '\0') {
        path = table->Count == 0 ? g_program : "(unnamed)";
    }
    const size_t length = std::strlen(path);
    const size_t kept = length < sizeof(object.Path) - 1 ? length : sizeof(object.Path) - 1;
    std::memcpy(object.Path, path, kept);
    ReadBuildId(*info, object);
    ++table->Count;
    return 0;
}

}  // namespace

void CollectLoadedObjects() {
    std::lock_guard<std::mutex> lock(g_collect_mutex);
    const int next = 1 - g_published.load(std::memory_order_relaxed);
    g_tables[next].Count = 0;
    const ssize_t size = readlink("/proc/self/exe", g_program, sizeof(g_program) - 1);
    g_program[size > 0 ? size : 0] = '\0';
    dl_iterate_phdr(AddObject, &g_tables[next]);
    g_published.store(next, std::memory_order_release);
}

const SLoadedObjects& LoadedObjects() {
    return g_tables[g_published.load(std::memory_order_acquire)];
}

const SLoadedObject* ObjectAt(const SLoadedObjects& objects, uintptr_t address) {
    for (size_t i = 0; i < objects.Count; ++i) {
        if (address >= objects.Objects[i].Low && address < objects.Objects[i].High) {
            return &objects.Objects[i];
        }
    }
    return nullptr;
}

}  // namespace crashKit
