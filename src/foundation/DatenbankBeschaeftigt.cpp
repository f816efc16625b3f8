/*
 * Counts nested busy scopes in one global; Aktiv holds while any scope lives.
 */
#include "foundation/DatenbankBeschaeftigt.h"

namespace {
int g_tiefe = 0;
} // namespace

DatenbankBeschaeftigt::DatenbankBeschaeftigt()
{
    ++g_tiefe;
}

DatenbankBeschaeftigt::~DatenbankBeschaeftigt()
{
    --g_tiefe;
}

bool DatenbankBeschaeftigt::Aktiv()
{
    return g_tiefe > 0;
}
