// What the Trendyol management gives each tab that other parts of the interface plug in.

/** What every plugged-in tab is given. */
export interface ManagementTabProps {
  /** The Trendyol account, or null while there is none. */
  accountId: number | null;
  /** The Trendyol marketplace, or null while the marketplace list lacks it. */
  marketplaceId: number | null;
  verified: boolean;
  /** The account view's last message, when it has one. */
  accountMessage?: string | null;
  /** Opens the Trendyol defaults of the management. */
  openDefaults?: () => void;
}
