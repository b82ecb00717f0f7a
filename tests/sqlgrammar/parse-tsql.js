// Parses SQL Server statements with the T-SQL grammar of node-sql-parser (dialect "transactsql")
// and tells, for each, whether it parsed and what it names. TestTSqlGrammar.cpp runs it.
//
//   node parse-tsql.js statements.json
//   in:  [{"id": "...", "sql": "..."}, ...]
//   out: on standard output, one entry per statement in the same order:
//        {"id", "ok", "error", "parsed" (the statement as rewritten below, when it failed),
//         "types":   the type of each statement parsed ("insert", "if", ...),
//         "tables":  [schema or null, table] of every table named,
//         "columns": every column name named,
//         "objects": the name of every index and constraint a CREATE statement makes,
//         "strings": the value of every text literal, its doubled quotes undone}
//
// Before the grammar sees a statement, two things are rewritten, both outside literals, quoted
// names and comments:
// - A parameter ":name" becomes "@name". The program writes the access layer's named parameters,
//   which reach the server as "?" markers; T-SQL itself writes a parameter with "@".
// - A bracketed name holding "]]" becomes a placeholder name, translated back in the output.
//   SQL Server reads "]]" inside brackets as one "]" (QUOTENAME writes it so), but this grammar
//   ends a bracketed name at the first "]" it meets. The brackets are read here by SQL Server's
//   rule, so a "]" that is not doubled still ends the name and the grammar then sees the rest.
'use strict';

const fs = require('fs');
const { Parser } = require('node-sql-parser/build/transactsql');

const PlaceholderPrefix = 'qm_bracketed_name_';
const NameChar = /[\p{L}\p{N}_]/u;

// The quoted run that starts at start, where a doubled closing quote stands for one: the index
// just after it, or the text's length when it is never closed.
function skipQuoted(sql, start, quote) {
  for (let i = start + 1; i < sql.length; ++i) {
    if (sql[i] !== quote) continue;
    if (sql[i + 1] === quote) {
      ++i;
      continue;
    }
    return { end: i + 1, closed: true };
  }
  return { end: sql.length, closed: false };
}

// The statement as the grammar is given it, and the names that placeholders stand for.
function prepare(sql) {
  const names = [];
  let out = '';
  let i = 0;
  while (i < sql.length) {
    const ch = sql[i];
    const next = sql[i + 1];
    let end = i;
    if (ch === "'" || ch === '"') {
      end = skipQuoted(sql, i, ch).end;
    } else if (ch === '-' && next === '-') {
      end = sql.indexOf('\n', i);
      if (end < 0) end = sql.length;
    } else if (ch === '/' && next === '*') {
      end = sql.indexOf('*/', i + 2);
      end = end < 0 ? sql.length : end + 2;
    } else if (ch === '[') {
      const quoted = skipQuoted(sql, i, ']');
      end = quoted.end;
      const name = sql.slice(i + 1, end - 1).replace(/]]/g, ']');
      if (quoted.closed && name.includes(']')) {
        out += '[' + PlaceholderPrefix + names.length + ']';
        names.push(name);
        i = end;
        continue;
      }
    } else if (ch === ':' && next !== undefined && NameChar.test(next) && sql[i - 1] !== ':') {
      out += '@';
      ++i;
      continue;
    }
    if (end === i) end = i + 1;
    out += sql.slice(i, end);
    i = end;
  }
  return { sql: out, names };
}

// Every text literal's value in the tree, in the order met.
function collectStrings(node, strings) {
  if (Array.isArray(node)) {
    for (const item of node) collectStrings(item, strings);
  } else if (node && typeof node === 'object') {
    if ((node.type === 'single_quote_string' || node.type === 'var_string') && typeof node.value === 'string')
      strings.push(node.value.replace(/''/g, "'"));
    for (const key of Object.keys(node)) collectStrings(node[key], strings);
  }
  return strings;
}

// The names of the indexes and constraints that CREATE statements make, and the tables that
// CREATE INDEX statements name (the grammar's table list leaves those out).
function collectCreated(statements, name) {
  const objects = [];
  const tables = [];
  for (const s of statements) {
    if (s.type !== 'create') continue;
    if (s.keyword === 'index') {
      objects.push(name(s.index));
      if (s.table) tables.push([s.table.db ?? null, s.table.table].map((part) => (part === null ? null : name(part))));
    }
    for (const definition of s.create_definitions || [])
      if (definition.keyword === 'constraint' && definition.constraint) objects.push(name(definition.constraint));
  }
  return { objects, tables };
}

function parseOne(parser, statement) {
  const { sql, names } = prepare(statement.sql);
  const name = (text) => {
    if (text === 'null') return null;
    const match = new RegExp('^' + PlaceholderPrefix + '(\\d+)$').exec(text);
    return match ? names[Number(match[1])] : text;
  };
  try {
    const { ast, tableList, columnList } = parser.parse(sql, { database: 'transactsql' });
    const statements = Array.isArray(ast) ? ast : [ast];
    const created = collectCreated(statements, name);
    return {
      id: statement.id,
      ok: true,
      types: statements.map((s) => String(s.type).toLowerCase()),
      // "type::schema::table" and "type::table::column"; the names here never hold "::".
      tables: tableList.map((entry) => entry.split('::').slice(1).map(name)).concat(created.tables),
      columns: columnList.map((entry) => name(entry.split('::').slice(2).join('::'))),
      objects: created.objects,
      strings: collectStrings(statements, []),
    };
  } catch (error) {
    const where = error.location ? ` (line ${error.location.start.line}, column ${error.location.start.column})` : '';
    // The place is that in the statement as the grammar was given it.
    return { id: statement.id, ok: false, error: String(error.message) + where, parsed: sql };
  }
}

function main() {
  if (process.argv.length !== 3) {
    process.stderr.write('usage: node parse-tsql.js statements.json\n');
    process.exit(2);
  }
  const statements = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  const parser = new Parser();
  process.stdout.write(JSON.stringify(statements.map((statement) => parseOne(parser, statement))));
}

main();
