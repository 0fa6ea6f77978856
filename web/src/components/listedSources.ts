// Which XML source rows the interface lists and counts: the built-in manual source (the
// home of hand-made products) is a source row too, but no feed.

/** Sources shown on cards and counted in the figures: fed from a URL or a file. */
export function isListedXmlSource(source: {
  source_type: string;
  source_url: string | null;
  file_path: string | null;
}): boolean {
  return source.source_type !== 'manual' && Boolean(source.source_url || source.file_path);
}
