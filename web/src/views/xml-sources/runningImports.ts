// Imports that go on in the native side while this page did not start them (the window
// loaded the interface again after its web process ended, say): each source's last run
// says so, with what it has written so far.

import type { XmlSourceRow } from '../../api/xmlSources';

/** How often the sources are read again while a run goes on. */
export const RUNNING_IMPORT_POLL_MS = 2000;

/** The status line of each source whose import runs. */
export function runningImportLines(sources: readonly Pick<XmlSourceRow, 'id' | 'name' | 'last_import_status' | 'last_import_total_items'>[]) {
  return sources
    .filter((source) => source.last_import_status === 'running')
    .map((source) => ({
      id: source.id,
      text: `${source.name} içe aktarımı sürüyor: ${source.last_import_total_items.toLocaleString('tr-TR')} ürün işlendi.`,
    }));
}
