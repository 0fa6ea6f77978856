-- The terms (trigrams) of the two search indexes, for a search without a trigram of its
-- own: "zq%9x" matches only a text where a trigram begins "zq", so where neither index
-- holds such a trigram the list answers at once instead of reading every folded text.
CREATE VIRTUAL TABLE products_search_terms USING fts5vocab(products_search, 'row');
CREATE VIRTUAL TABLE variants_search_terms USING fts5vocab(variants_search, 'row');
