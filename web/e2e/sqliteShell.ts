// The sqlite3 shell as the tests' seeds use it: the profile database's search triggers
// call the program's `velmora_fold`, which the shell loads from the build folder.

import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

/** The build folder of the server binary the tests run ($VELMORA_TEST_SERVER's, else the default). */
export const buildDir = process.env.VELMORA_TEST_SERVER
  ? path.dirname(path.resolve(process.env.VELMORA_TEST_SERVER))
  : path.resolve(here, '../../build');

/** The shell's options that load `velmora_fold`; they go before the database's path. */
export const sqliteFold = ['-cmd', `.load ${path.join(buildDir, 'velmora_sqlite_fold')}`];
