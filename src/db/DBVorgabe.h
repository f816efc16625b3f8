#pragma once

#include "db/DBInterface.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace fw {
class Connection;
}

// The initial data of a new database: a five-level category tree built from
// five localised lists, and two creators.
namespace DBVorgabe {

// All initial rows in one transaction on the connection being built, and the
// record ID counter as they leave it (the setting "LastUniqueID").
void VorgabeInit(fw::Connection& conn);

// The category tree, depth first: every level's list combined in full under
// each entry of the level above; rows still without their record IDs.
// VorgabeInit writes them, each with DBInterface::DBInsKategorie
// (SchreibeKategorieWert): the two together initialise the tree
// (KategorienInit).
std::vector<DBInterface::NeueKategorie> KategorienVorgabe();

// The level lists, entries separated by ";".
QString KategorieLevel1();
QString KategorieLevel2();
QString KategorieLevel3();
QString KategorieLevel4();
QString KategorieLevel5();

} // namespace DBVorgabe
