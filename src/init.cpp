#include "init.h"

std::unique_ptr<const Dico> KYV;

void initSettings()
{
    KYV = std::make_unique<const Dico>();
}
