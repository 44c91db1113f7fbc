#pragma once
// The balance tables read from a JSON file (assets/balance.json, or a designer's copy given with
// --tables). Every table and value is required and has a range; a file that breaks one throws
// SceneDataError naming the file, the JSON path and the problem.

#include <string>

#include "core/BalanceTables.h"

/// The file's tables.
BalanceTables ReadBalanceTables(const std::string& path);
/// From JSON text (`file` names it in errors).
BalanceTables BalanceTablesFromText(const std::string& text, const std::string& file);
/// The tables as the file holds them (what assets/balance.json is written from).
std::string BalanceTablesText(const BalanceTables& tables);
