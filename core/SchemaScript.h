#pragma once
// The system's database schema as catalog data: the 25 tables with their columns, types,
// defaults and keys, the three unique indexes of secUsers, and the seed rows a new database
// receives, and the indexes that serve the statements on tables growing with history. Both
// engines' creation scripts are produced from it (platform/db/SchemaDdl.h).
#include <vector>

#include "platform/db/Catalog.h"
#include "platform/db/SchemaDdl.h"

// The tables in creation order.
const std::vector<db::CatalogTable>& SchemaTables();
// The seed rows in insertion order.
const std::vector<db::SeedRow>& SchemaSeedRows();
// Adds every table of the schema to the catalog (the process-wide one by default). Called
// once at start, before the first session.
void RegisterSchemaCatalog(db::Catalog& catalog = db::GlobalCatalog());
// The whole creation script of a new database for the engine, one statement per entry.
std::vector<std::string> SchemaScriptStatements(db::Engine engine);
// Creates the schema's indexes an older database lacks. The index names are read first, so a
// database that has them all is only read. Answers each statement that failed, with its error.
std::vector<std::string> AddMissingSchemaIndexes(db::Connection& c);
// Gives a text column that an older database holds narrower than the catalog the type a new
// database has (PostgreSQL; SQLite does not hold texts to their declared width). Answers
// each statement that failed, with its error.
std::vector<std::string> WidenNarrowTextColumns(db::Connection& c);
