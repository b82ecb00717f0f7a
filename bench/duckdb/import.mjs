// DuckDB's own JSON Lines import, the route a user with DuckDB at hand would take: read_json_auto
// infers the columns and types and the rows go into a table of a new database file.
// bench/e2e-import.sh copies this file beside the node_modules it installs in the build folder.
//
//   node import.mjs SOURCE.jsonl DATABASE.duckdb THREADS    (prints the number of rows loaded)
import { DuckDBInstance } from '@duckdb/node-api';

const [source, database, threads] = process.argv.slice(2);
if (!source || !database || !threads) {
  console.error('usage: node import.mjs SOURCE.jsonl DATABASE.duckdb THREADS');
  process.exit(2);
}
const quoted = (text) => `'${text.replaceAll("'", "''")}'`;

const instance = await DuckDBInstance.create(database, {
  threads: String(threads),
  // read_json_auto is built in; nothing is to be fetched from the network.
  autoinstall_known_extensions: 'false',
  autoload_known_extensions: 'false',
});
const connection = await instance.connect();
await connection.run(`create table orders as select * from read_json_auto(${quoted(source)})`);
const rows = (await connection.runAndReadAll('select count(*) from orders')).getRows()[0][0];
connection.closeSync();
instance.closeSync();
console.log(String(rows));
