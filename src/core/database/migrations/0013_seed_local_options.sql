INSERT OR IGNORE INTO local_options (name, normalized_name, is_active, created_at, updated_at) VALUES
    ('Renk', 'renk', 1, datetime('now'), datetime('now')),
    ('Beden', 'beden', 1, datetime('now'), datetime('now')),
    ('Numara', 'numara', 1, datetime('now'), datetime('now')),
    ('Boy', 'boy', 1, datetime('now'), datetime('now')),
    ('Boyut', 'boyut', 1, datetime('now'), datetime('now')),
    ('Uzunluk', 'uzunluk', 1, datetime('now'), datetime('now')),
    ('Materyal', 'materyal', 1, datetime('now'), datetime('now')),
    ('Desen', 'desen', 1, datetime('now'), datetime('now')),
    ('Hacim', 'hacim', 1, datetime('now'), datetime('now')),
    ('Ağırlık', 'agirlik', 1, datetime('now'), datetime('now'));

INSERT OR IGNORE INTO local_option_values (option_id, value, normalized_value, is_active, created_at, updated_at)
WITH seed(position, option_key, value, normalized_value) AS (VALUES
    (1, 'renk', 'Siyah', 'siyah'),
    (2, 'renk', 'Beyaz', 'beyaz'),
    (3, 'renk', 'Kırmızı', 'kirmizi'),
    (4, 'renk', 'Mavi', 'mavi'),
    (5, 'renk', 'Lacivert', 'lacivert'),
    (6, 'renk', 'Yeşil', 'yesil'),
    (7, 'renk', 'Sarı', 'sari'),
    (8, 'renk', 'Gri', 'gri'),
    (9, 'renk', 'Bej', 'bej'),
    (10, 'renk', 'Kahverengi', 'kahverengi'),
    (11, 'beden', 'XS', 'xs'),
    (12, 'beden', 'S', 's'),
    (13, 'beden', 'M', 'm'),
    (14, 'beden', 'L', 'l'),
    (15, 'beden', 'XL', 'xl'),
    (16, 'beden', 'XXL', 'xxl'),
    (17, 'numara', '36', '36'),
    (18, 'numara', '37', '37'),
    (19, 'numara', '38', '38'),
    (20, 'numara', '39', '39'),
    (21, 'numara', '40', '40'),
    (22, 'numara', '41', '41'),
    (23, 'numara', '42', '42'),
    (24, 'numara', '43', '43'),
    (25, 'numara', '44', '44'),
    (26, 'materyal', 'Pamuk', 'pamuk'),
    (27, 'materyal', 'Polyester', 'polyester'),
    (28, 'materyal', 'Deri', 'deri'),
    (29, 'desen', 'Düz', 'duz'),
    (30, 'desen', 'Çizgili', 'cizgili'),
    (31, 'desen', 'Desenli', 'desenli'))
SELECT o.id, seed.value, seed.normalized_value, 1, datetime('now'), datetime('now')
FROM seed
JOIN local_options o ON o.normalized_name = seed.option_key
ORDER BY seed.position;
