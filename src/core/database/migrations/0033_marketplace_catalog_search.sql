-- Folded search texts of the marketplace catalogue cache, so that a typed brand or
-- category is found among hundreds of thousands of synced entries ("şahin" and "ŞAHİN"
-- find "Şahin Örme"). The catalogue writers keep them; existing rows are filled here.
ALTER TABLE marketplace_brands ADD COLUMN search_name TEXT;
ALTER TABLE marketplace_categories ADD COLUMN search_path TEXT;

UPDATE marketplace_brands SET search_name = velmora_fold(trim(name));
UPDATE marketplace_categories SET search_path = velmora_fold(trim(COALESCE(full_path, name)));

CREATE INDEX idx_marketplace_brands_search ON marketplace_brands(marketplace_id, search_name);
CREATE INDEX idx_marketplace_categories_search ON marketplace_categories(marketplace_id, search_path);
