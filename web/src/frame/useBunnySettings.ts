// The image-storage settings held by the settings store: the form fields, whether an access key
// is stored, the settings view's storage message and the save. The stored access key
// never comes back; the key field is only ever filled by the user.

import { useCallback, useState } from 'react';
import { call } from '../api/commands';
import { errorText } from '../bridge';
import { useSingleFlight } from '../components/useSingleFlight';
import type { BunnySettingsReply as BunnySettings } from '../api/settings';
import type { Notice } from './useProfileSettings';

const trimmedOrNull = (text: string) => (text.trim() === '' ? null : text.trim());

export function useBunnySettings() {
  const [bunnyStorageZone, setBunnyStorageZone] = useState('');
  const [bunnyStorageRegion, setBunnyStorageRegion] = useState('');
  const [bunnyPullZoneUrl, setBunnyPullZoneUrl] = useState('');
  const [bunnyAccessKey, setBunnyAccessKey] = useState('');
  const [bunnyHasAccessKey, setBunnyHasAccessKey] = useState(false);
  const [bunnySettingsMessage, setBunnySettingsMessage] = useState<Notice | null>(null);
  const saving = useSingleFlight();

  const apply = useCallback((settings: BunnySettings) => {
    setBunnyStorageZone(settings.storage_zone);
    setBunnyStorageRegion(settings.storage_region ?? '');
    setBunnyPullZoneUrl(settings.pull_zone_url);
    setBunnyHasAccessKey(settings.has_access_key);
  }, []);

  const refreshBunnySettings = useCallback(async () => {
    try {
      const settings = await call('get_bunny_settings', {});
      if (settings) apply(settings);
    } catch (error) {
      setBunnySettingsMessage({ text: errorText(error), tone: 'danger' });
    }
  }, [apply]);

  const handleSaveBunnySettings = () =>
    saving.run(async () => {
      setBunnySettingsMessage(null);
      try {
        const settings = await call('save_bunny_settings', {
          request: {
            storage_zone: bunnyStorageZone,
            storage_region: trimmedOrNull(bunnyStorageRegion),
            pull_zone_url: bunnyPullZoneUrl,
            access_key: trimmedOrNull(bunnyAccessKey),
          },
        });
        apply(settings);
        setBunnyAccessKey('');
        setBunnySettingsMessage({ text: 'Bunny ayarları kaydedildi.', tone: 'success' });
      } catch (error) {
        setBunnySettingsMessage({ text: errorText(error), tone: 'danger' });
      }
    });

  return {
    bunnyStorageZone,
    setBunnyStorageZone,
    bunnyStorageRegion,
    setBunnyStorageRegion,
    bunnyPullZoneUrl,
    setBunnyPullZoneUrl,
    bunnyAccessKey,
    setBunnyAccessKey,
    bunnyHasAccessKey,
    bunnySettingsMessage,
    isSavingBunnySettings: saving.running,
    refreshBunnySettings,
    handleSaveBunnySettings,
  };
}

export type BunnySettingsState = ReturnType<typeof useBunnySettings>;
