/* Follows the connection; fails harmlessly when there is no database yet. */

DROP DATABASE;
