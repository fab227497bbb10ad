// Diagnostic entry of the word-list unit: loads the default file and prints the
// answers for six fixed words.
#include "dawgkyv.h"

#include <cstdio>

int main()
{
    try {
        const Dico dico;
        for (const char *word : {"AA", "ZYTHUMS", "ABDO", "ARGH", "ARGHS", "INPLENO"})
            std::printf("%s\t->\t%s\n", word, dico.find(QLatin1String(word)) ? "True" : "False");
    } catch (const DicoError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
