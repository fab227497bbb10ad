// Diagnostic entry of the word-list unit: loads the default file and prints the
// answers for six fixed words.
#include "dawgkyv.h"
#include "platform/console.h"

int main()
{
    try {
        const Dico dico;
        for (const char *word : {"AA", "ZYTHUMS", "ABDO", "ARGH", "ARGHS", "INPLENO"})
            console::printLine(QLatin1String(word) + QLatin1String("\t->\t") +
                               QLatin1String(dico.find(QLatin1String(word)) ? "True" : "False"));
    } catch (const DicoError &e) {
        console::printErrorLine(e.message());
        return 1;
    }
    return 0;
}
