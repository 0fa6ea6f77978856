import { describe, expect, it } from 'vitest';
import { normalizeFeedUrl, sourceNameFromUrl } from './feedUrl';

describe('feed addresses', () => {
  it.each([
    ['HTTP://Feed.Example.COM/urunler.xml/', 'http://feed.example.com/urunler.xml'],
    ['  http://feed.example.com/  ', 'http://feed.example.com'],
    ['no url//', 'no url'],
  ])('normalizes %j', (text, normal) => {
    expect(normalizeFeedUrl(text)).toBe(normal);
  });

  it.each([
    ['https://tedarikci.example.com:8080/xml/urunler.xml?x=1', 'tedarikci.example.com:8080 / urunler.xml'],
    ['https://tedarikci.example.com/', 'tedarikci.example.com'],
    ['bozuk', 'XML Kaynak'],
  ])('names a source after %j', (text, name) => {
    expect(sourceNameFromUrl(text)).toBe(name);
  });
});
