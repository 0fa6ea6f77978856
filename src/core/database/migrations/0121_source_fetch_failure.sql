-- The last time the feed of a source could not be fetched, and why: kept on the source so
-- that the failure stands after a reload, until a later fetch or import of it succeeds.
ALTER TABLE xml_sources ADD COLUMN last_fetch_failed_at TEXT;
ALTER TABLE xml_sources ADD COLUMN last_fetch_error TEXT;
