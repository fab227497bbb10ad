// Loads a word-list file as Dico does and prints what its set took: the text's size, the
// entries, the table's slots and bytes, the passes over the text, whether the keyed hash
// took over, the bytes of text its passes read, and the building's work (slots visited
// and bytes compared). The floor of a list's memory is its text plus that table. With
// --physical MB, the loader is told the machine has that much memory, as on a small
// laptop.
#include "dawgkyv.h"
#include "platform/console.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--physical") == 0) {
        dawgkyv::assumePhysicalMemory(std::uint64_t(std::atoll(argv[2])) << 20);
        argv += 2;
        argc -= 2;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: setsize [--physical MB] LIST.gli\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    try {
        dawgkyv::PackedStream packed = dawgkyv::readPacked(path);
        std::size_t size = 0;
        dawgkyv::TextBlock text = dawgkyv::inflatePacked(packed, size, path);
        packed = {};
        const WordSet set(std::move(text), size);
        std::printf("text=%zu words=%zu slots=%zu table=%zu passes=%zu keyed=%d read=%zu "
                    "work=%zu\n",
                    size, set.size(), set.capacity(), set.capacity() * 4, set.passes(),
                    int(set.usesKeyedHash()), set.textRead(), set.buildWork());
    } catch (const DicoError &e) {
        console::printErrorLine(e.message());
        return 1;
    } catch (const std::bad_alloc &) {
        console::printErrorLine(dawgkyv::outOfMemoryCause());
        return 1;
    }
    return 0;
}
